// The software-update service's side of the conversation, free of widgets: the query that tells
// the server which program asks, the reading of its answer and the local name of the installer.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

// The update query on the maker's web server (empty when the server is not configured).
QUrl softwareUpdateQuery(const QDateTime& now);

struct UpdateAnswer {
    enum Kind { UpToDate, Offer, Failure };
    Kind kind = UpToDate;
    int errorId = 0;     // 1 to 4 for a failure
    QString path;        // the installer below the update folder, e.g. "win/setup.zip"
    QString version;     // blanks removed, commas made points
    QString description; // the release notes, may be empty
    QByteArray sha256;   // the installer's SHA-256 as the server gives it (lower-case hex), may be empty
};

// Reads the collected answer; networkError tells whether the transfer reported an error.
// Only an empty answer is "up to date"; anything unreadable is error 1.
UpdateAnswer readUpdateAnswer(const QString& answer, bool networkError);

// The installer's local file name: the last component of the URL's path; empty when that is no
// usable name ("", ".", "..").
QString installerFileName(const QUrl& url);
