// The report library's template parser: the values of the report XML, filled in one pass from the
// run's value providers on the fill engine the program's QC report parser uses.
#pragma once

#include "report/ReportGenerator.h"
#include "vltcore/TagFill.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace kandrelvlt {

class GPDFTemplateParser : public Object {
public:
    static constexpr int PatchColumnCount = 10;

    // `owner` must be the run's ReportGenerator; any other owner fails at the first tag.
    explicit GPDFTemplateParser(Object* owner);
    ~GPDFTemplateParser() override;

    static const std::array<vltcore::TagEntry<GPDFTemplateParser>, 20>& tagList();

    // Runs the tags in order; false when one had no value or the fill was stopped.
    bool fillTagValues();
    bool succeeded() const { return succeeded_; }
    bool isFinished() const { return state_.finished(); }
    void setAbortRequested() { state_.requestAbort(); }

    const std::map<std::string, std::string>& tagValues() const { return tagValues_; }
    const std::map<int, std::string>& errorValues() const { return errorValues_; }
    const std::map<int, std::string>& toleranceStatus() const { return toleranceStatus_; }
    const std::array<std::vector<std::string>, PatchColumnCount>& patchColumns() const { return patchColumns_; }

private:
    ReportGenerator* generator() const;
    bool store(const char* tag, std::string (ReportGenerator::*provider)(bool&) const);
    static bool errors(GPDFTemplateParser& p);
    static bool tolerances(GPDFTemplateParser& p);
    static bool patches(GPDFTemplateParser& p);

    Object* owner_;
    std::map<std::string, std::string> tagValues_;
    std::map<int, std::string> errorValues_;
    std::map<int, std::string> toleranceStatus_;
    std::array<std::vector<std::string>, PatchColumnCount> patchColumns_;
    bool succeeded_ = false;
    vltcore::FillState state_;
};

} // namespace kandrelvlt
