// For the length of a scope in the GUI thread, the device library's waits keep the windows
// painted: its do-events handler processes pending events other than user input, so a progress
// bar or a "please wait" dialog repaints while the unit works.
#pragma once

class DeviceWaitPump {
public:
    DeviceWaitPump();
    ~DeviceWaitPump();
    DeviceWaitPump(const DeviceWaitPump&) = delete;
    DeviceWaitPump& operator=(const DeviceWaitPump&) = delete;

    // A scope is waiting: a window that would destroy its caller must not close now.
    static bool active();
};
