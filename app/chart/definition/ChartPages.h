// How many pages a chart's patches take: one grid of patches per page, the last page may be part full.
// The chart-definition page keeps the pages of a chart of the user's own in step with its grid and
// refuses counts that disagree, since the measurement and its files take the grid page by page.
#pragma once

// The pages that hold `patches` in rows of `perRow` and columns of `perColumn` patches; 0 for no
// patches or an empty grid.
long long pagesHolding(long long patches, long long perRow, long long perColumn);
