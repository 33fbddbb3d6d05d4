# Thin wrapper: the scripts do the work, so a machine without make can call them directly.
.PHONY: run test build flash-demo
run:
	bash scripts/run.sh
test:
	bash scripts/test.sh
build:
	bash scripts/install-deps.sh && cmake --preset release && \
	  bash -c 'source scripts/jobs.sh && cmake --build --preset release -j "$$build_jobs"'
flash-demo:
	bash scripts/flash-demo.sh
