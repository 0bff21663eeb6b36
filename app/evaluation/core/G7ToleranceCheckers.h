// The G7 Master Pass/Fail levels: targeted (grey balance, paper, primaries, secondaries, black) and
// the colour-space levels for proofs and presses, which add the colour differences of all patches.
#pragma once

#include "evaluationcore/ToleranceChecker.h"

#include <initializer_list>

class G7MPFGrayscaleToleranceChecker : public ToleranceChecker {
public:
    using ToleranceChecker::ToleranceChecker;

protected:
    // Criterion `id` (0, 1, 4, 8, 15 to 21): statistic above its threshold fails.
    bool criterionFails(int id) const;
    std::string formatTolerance(int id) const;
};

// The targeted criteria; a colour-space level adds its own ids and otherwise answers alike.
class G7MPFTargetedToleranceChecker : public G7MPFGrayscaleToleranceChecker {
public:
    using G7MPFGrayscaleToleranceChecker::G7MPFGrayscaleToleranceChecker;
    int checkPatch(int patchIndex, const ReferenceFileSet* channelRow) const override;
    std::string toleranceText(int id, bool* isCriterion = nullptr) const override;
    int checkCriterion(int id, bool* isCriterion = nullptr) const override;
    int checkOverall() const override;

protected:
    // The ids the level adds to the targeted ones.
    virtual std::initializer_list<int> colourSpaceIds() const { return {}; }
    bool isCriterion(int id) const;
};

class G7MPFColorspaceProofToleranceChecker : public G7MPFTargetedToleranceChecker {
public:
    using G7MPFTargetedToleranceChecker::G7MPFTargetedToleranceChecker;
    int checkPatch(int patchIndex, const ReferenceFileSet* channelRow) const override;

protected:
    std::initializer_list<int> colourSpaceIds() const override;
};

class G7MPFColorspacePressToleranceChecker : public G7MPFTargetedToleranceChecker {
public:
    using G7MPFTargetedToleranceChecker::G7MPFTargetedToleranceChecker;

protected:
    std::initializer_list<int> colourSpaceIds() const override;
};
