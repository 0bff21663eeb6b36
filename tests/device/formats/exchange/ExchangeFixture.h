// A measured target with deterministic values, a device object and a scratch folder.
#pragma once

#include "object/ZudiruvOperations.h"
#include "kandrel/exchange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace exchange_test {

// Owns a zero-filled target record whose rows come from the record's own allocator.
class TestTarget {
public:
    TestTarget(int columns, int lines, int pages);
    ~TestTarget();
    TestTarget(const TestTarget&) = delete;
    TestTarget& operator=(const TestTarget&) = delete;

    ZudiruvTarget* get() { return target_.get(); }
    ZudiruvTarget* operator->() { return target_.get(); }
    ZudiruvData& Patch(int page, int line, int position);

private:
    std::unique_ptr<ZudiruvTarget> target_;
};

// Fills every patch with values derived from its running number (Lab, XYZ, densities, spectrum).
void FillMeasurement(TestTarget& target);

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    std::set<std::string> Files() const;
    static std::string Read(const std::string& path);
    static void Write(const std::string& path, const std::string& text);
    // Runs a program and returns its exit status; its output goes to `output` when given.
    // Runs `body` in a child process that cannot override file permissions (an unprivileged user
    // when the tests run as root) and returns its result.
    static int InChildWithoutPrivileges(const std::function<int()>& body);
    static int Run(const std::vector<std::string>& arguments, std::string* output = nullptr);
    // What the IT8 parser of Little CMS reads from a CGATS file (see it8dump_exchange).
    static std::string Dump(const std::string& path);
    // A chart reference of `rows` CMYK patches named A1, A2, ...
    static std::string CmykReference(int rows);
    // The library's error reports while `body` runs, in order.
    std::vector<std::string> Reported(const std::function<void()>& body);

    std::filesystem::path folder;
    std::unique_ptr<CZudiruvOperations> device;
};

} // namespace exchange_test
