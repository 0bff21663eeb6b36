#include "nox/Format.h"

#include "foundation/DeviceWaitPump.h"
#include "ui_Format.h"

#include "kandrel/link.h"

#include <QDialog>

namespace {

Format* lastFormat = nullptr;

} // namespace

Format* Format::current() { return lastFormat; }

Format::Format()
{
    delete lastFormat;
    lastFormat = this;
    dialog = std::make_unique<QDialog>();
    Ui::Format form;
    form.setupUi(dialog.get());
    dialog->setModal(true);
    dialog->show();
    {
        DeviceWaitPump pump;
        // The answers are not looked at: after "zudiruv_format" the unit restarts whatever it said.
        Zudiruv_SendCommand("zudiruv_cd \\\r");
        Zudiruv_SendCommand("zudiruv_format\r");
        Zudiruv_SendCommand("REBOOT\r");
    }
    dialog->close();
}

Format::~Format()
{
    if (lastFormat == this)
        lastFormat = nullptr;
}
