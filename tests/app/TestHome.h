// Gives a test its own empty HOME before the program's folders are first computed (each test runs
// in its own process), and an application object for the Qt facilities the code uses.
#pragma once

#include "../support/EventWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class TestHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DOCUMENTS_DIR");
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "tessora-test";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QApplication>(argc, argv);
        }
    }

    QString baseFolder() const { return home.path() + QStringLiteral("/Documents/Quenvari/Tessora"); }

    QTemporaryDir home;
    std::unique_ptr<QApplication> app;
};
