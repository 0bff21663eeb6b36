// What synchronisations stored of a unit's measurement files, kept in "unit-files-received.txt"
// beside the Measurements folder of the unit's mirror: the unit file's MD5 and name and the base
// name of the local files made of it. A synchronisation cut before it could remove its files on the
// unit meets them again; the same name with the same content is known here and is not stored a
// second time. The same file records the unit files whose content can never be taken (with the
// reason), which stay on the unit: the same name with the same content is not fetched again.
#pragma once

#include <QList>
#include <QString>

class UnitReceipts {
public:
    explicit UnitReceipts(const QString& measurementsFolder);

    // The local base name the unit file was stored under; empty when it never was.
    QString storedAs(const QString& unitName, const QString& md5) const;
    // Records a stored unit file, forgetting receipts whose local files are gone; false when the
    // record could not be written.
    bool note(const QString& unitName, const QString& md5, const QString& localStem);

    // Whether the unit file with this content was refused for its content before.
    bool refused(const QString& unitName, const QString& md5) const;
    // Records a unit file whose content cannot be taken; false when the record could not be written.
    bool noteRefused(const QString& unitName, const QString& md5, const QString& reason);

private:
    struct Receipt {
        QString md5, localStem, unitName;
    };
    struct Refusal {
        QString md5, unitName, reason;
    };
    bool write();

    QString folder_; // the Measurements folder
    QString path_;
    QList<Receipt> receipts_;
    QList<Refusal> refusals_;
};
