// What synchronisations stored of a unit's measurement files, kept in "unit-files-received.txt"
// beside the Measurements folder of the unit's mirror: the unit file's MD5 and name and the base
// name of the local files made of it. A synchronisation cut before it could remove its files on the
// unit meets them again; the same name with the same content is known here and is not stored a
// second time.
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

private:
    struct Receipt {
        QString md5, localStem, unitName;
    };
    QString folder_; // the Measurements folder
    QString path_;
    QList<Receipt> receipts_;
};
