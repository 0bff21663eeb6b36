// A plugin that Qt's plugin metadata lists as the platform "wayland" and that is no platform: where
// Debian's Wayland platform is not installed, it lets a test see what a command-line run does on a
// Wayland display, without Qt ever loading it as one (its interface is none of Qt's).
#include <QObject>
#include <QtPlugin>

class FakeWaylandPlatform : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.tessora.test.FakeWaylandPlatform" FILE "FakeWaylandPlatform.json")
};

#include "FakeWaylandPlatform.moc"
