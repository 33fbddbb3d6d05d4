/*
 * Starts the link in Poll, so its first request is a process request.
 */
#include "LinkState.h"

int32_t LinkState = Poll;
