// The effective user for a block: root reads every file whatever its mode, so a test of an
// unreadable file or folder runs that block as nobody (the folders on its way must let nobody pass).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

class OrdinaryUser {
public:
    OrdinaryUser()
    {
        if (geteuid() == 0) {
            EXPECT_EQ(setegid(65534), 0);
            EXPECT_EQ(seteuid(65534), 0);
            switched = true;
        }
    }
    ~OrdinaryUser()
    {
        if (switched) {
            EXPECT_EQ(seteuid(0), 0);
            EXPECT_EQ(setegid(0), 0);
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    bool switched = false;
};
