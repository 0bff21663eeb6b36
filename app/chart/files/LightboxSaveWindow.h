// The busy window over a save that also calculates the lightbox of a transmission job, which takes
// a while: shown with the wait cursor from construction until close() or the end of the scope.
#pragma once

class LoadWindow;

class LightboxSaveWindow {
public:
    explicit LightboxSaveWindow(bool shown);
    ~LightboxSaveWindow();
    LightboxSaveWindow(const LightboxSaveWindow&) = delete;
    LightboxSaveWindow& operator=(const LightboxSaveWindow&) = delete;

    void close();

private:
    bool cursorSet_ = false;
    LoadWindow* ownWindow_ = nullptr; // null when the window was another's already
};
