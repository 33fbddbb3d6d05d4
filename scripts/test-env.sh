# The environment the tests run in, for scripts/test.sh and scripts/stress-tests.sh:
# Qt's offscreen platform, and sanitizers that stop at the first fault. Sourced from the
# repository's top folder.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
