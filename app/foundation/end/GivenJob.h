// The job file a command-line run was given, as given: byte for byte, also where its name is no text
// and the program reads it otherwise (each such byte as U+FFFD). Its caller matches what the run says
// to the job it gave, and the report library reads the job under this name. Set once, at the start.
#pragma once

#include <QByteArray>
#include <QString>

namespace GivenJob {

// None for a run by target identification, and for a session at the screen.
void set(const QByteArray& given);
QByteArray path();
// The path as text, as a line names the job; empty without one.
QString text();

} // namespace GivenJob
