// The wait cursor for the length of a scope, shown only when the scope runs in the GUI thread:
// the cursor is only that thread's to change.
#pragma once

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool shown;
};
