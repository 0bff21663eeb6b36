// The interface language: chosen at start-up from the setting, the system locale or English, and
// installed as Qt's default locale with Qt's and the program's translators.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QTranslator;

// The chosen language code; logs how it was chosen.
QString getUiLanguage();
// The choice itself, from the stored setting and the system locale's name (such as de_DE).
QString chooseUiLanguage(const QString& stored, const QString& localeName);
// Loads and installs both translators (Qt's texts first, the program's last so it is searched
// first) and returns the chosen code.
QString setupTranslators(QTranslator& qtTranslator, QTranslator& programTranslator);
// Code to display name, for the settings page.
QList<QPair<QString, QString>> availableLanguages();
