// Repairs of CGATS text that other programs write, done in memory so that the input file is never
// changed: unquoted header values, and lines wrapped in double quotes. The program's and the report
// library's reference readers both parse through them.
#pragma once

#include <string>
#include <string_view>

// The text with the values of CREATED, DESCRIPTOR, ORIGINATOR and kMEASUREMENT_SOURCE in double
// quotes where the keyword starts a line that has no quote; every line ends in a line feed.
std::string quoteCgatsHeaderValues(std::string_view text);

// The sets of a parsed IT8 table that hold data: `declared` (NUMBER_OF_SETS, already bounded by
// the caller) without the trailing sets the data section leaves out, for a few bytes may declare
// tens of thousands of them. `it8` is the Little CMS handle.
int cgatsFilledSets(void* it8, int declared, int columnCount);

// Every line trimmed; a line then wrapped in double quotes loses them and its doubled quotes
// become single ones; every line ends in a line feed.
std::string unwrapQuotedCgatsLines(std::string_view text);
