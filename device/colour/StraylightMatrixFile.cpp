#include "colour/Straylight.h"

#include <charconv>

namespace kandrel {

namespace {

constexpr std::size_t kMaxValueLength = 14;
constexpr int kDefaultMatrixSize = 106;

// The number the token begins with, read with a decimal point whatever the process locale says;
// 0 when it begins with none.
double LeadingNumber(const std::string& token)
{
    const char* first = token.data();
    const char* last = first + token.size();
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    std::from_chars(first, last, value);
    return value;
}

struct Cell {
    int row;
    int column;
    double value;
};

// Splits the text into cells: a tab ends a value, a line feed a row; characters up to '*'
// (blanks, carriage returns and other controls) are not part of a number.
std::vector<std::vector<double>> SplitRows(const std::string& text, int maxRows, int maxColumns, bool stopAtEmptyLine)
{
    std::vector<std::vector<double>> rows;
    std::vector<double> row;
    std::string token;
    bool lineHasContent = false;
    const auto endValue = [&]() {
        if (static_cast<int>(row.size()) < maxColumns)
            row.push_back(LeadingNumber(token));
        token.clear();
    };
    for (const char ch : text) {
        if (static_cast<int>(rows.size()) >= maxRows)
            break;
        if (ch == '\t') {
            endValue();
            lineHasContent = true;
        } else if (ch == '\n') {
            if (!lineHasContent && token.empty() && stopAtEmptyLine)
                return rows;
            endValue();
            rows.push_back(std::move(row));
            row.clear();
            lineHasContent = false;
        } else if (static_cast<unsigned char>(ch) > '*') {
            if (token.size() < kMaxValueLength)
                token.push_back(ch);
            lineHasContent = true;
        }
    }
    if ((lineHasContent || !token.empty()) && static_cast<int>(rows.size()) < maxRows) {
        endValue();
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

bool ParseStraylightMatrix(const std::string& text, int variant, StraylightMatrix& matrix)
{
    std::vector<std::vector<double>> rows;
    if (variant == 0) {
        int n = 1;
        for (const char ch : text) {
            if (ch == '\n')
                break;
            if (ch == '\t')
                ++n;
        }
        if (n > kMatrixLimitVariant0)
            n = kMatrixLimitVariant0;
        rows = SplitRows(text, n, n, false);
        // A short file leaves the missing rows at 0; the size stays that of the first line.
        rows.resize(static_cast<std::size_t>(n));
    } else {
        rows = SplitRows(text, kMatrixLimitVariant1, kMatrixLimitVariant1, true);
    }
    const int n = static_cast<int>(rows.size());
    if (n == 0 || text.empty())
        return false;
    matrix.n = n;
    matrix.values.assign(static_cast<std::size_t>(n) * n, 0.0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n && c < static_cast<int>(rows[r].size()); ++c)
            matrix.at(r, c) = rows[r][c];
    return true;
}

namespace {

StraylightMatrix MakeDefaultMatrix()
{
    // No measured straylight of the default unit is shipped: its matrix scatters nothing.
    StraylightMatrix m;
    m.n = kDefaultMatrixSize;
    m.values.assign(static_cast<std::size_t>(m.n) * m.n, 0.0);
    for (int k = 0; k < m.n; ++k)
        m.at(k, k) = 1.0;
    return m;
}

} // namespace

StraylightMatrix DefaultStraylightMatrix()
{
    static const StraylightMatrix matrix = MakeDefaultMatrix();
    return matrix;
}

} // namespace kandrel
