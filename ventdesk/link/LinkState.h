#pragma once
#include <cstdint>

// What the next request of DeviceLink will be. "Get" and "Send" set it; DeviceLink
// moves it on at each due request and resets it to Poll when the connection is lost.
enum LinkStateCode : int32_t {
    Poll = 0,          // ProcessRequest
    GetControls = 1,   // ControlsRequest, then Poll
    SendControls = 2,  // ControlsWrite if the control block differs, then SendControls2
    SendControls2 = 3, // ControlsWrite2 if a process-block setting differs, then Poll
    ReadBeforeSend = 4, // ControlsRequest for the question of a "Send", then Poll
};

extern int32_t LinkState;
