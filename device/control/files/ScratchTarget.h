// A target record the unit's file functions fill for their own use. Parsing makes it the device's
// current target; when it goes, its rows are released and the device forgets it, so that no
// calibration reads a record that is gone.
#pragma once

#include "object/ZudiruvOperations.h"
#include "formats/TargetRecord.h"

#include <memory>

namespace kandrel {

class ScratchTarget {
public:
    explicit ScratchTarget(CZudiruvOperations& device)
        : device_(device)
        , record_(std::make_unique<ZudiruvTarget>())
    {
    }
    ~ScratchTarget()
    {
        device_.Protocol.ForgetTarget(record_.get());
        FreeTarget(record_.get());
    }
    ScratchTarget(const ScratchTarget&) = delete;
    ScratchTarget& operator=(const ScratchTarget&) = delete;

    ZudiruvTarget* get() const { return record_.get(); }
    ZudiruvTarget* operator->() const { return record_.get(); }

private:
    CZudiruvOperations& device_;
    std::unique_ptr<ZudiruvTarget> record_;
};

} // namespace kandrel
