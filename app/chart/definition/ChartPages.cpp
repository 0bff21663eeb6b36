/*
 * Works out a page count by dividing patches by the grid's capacity, rounded up.
 */
#include "chart/definition/ChartPages.h"

long long pagesHolding(long long patches, long long perRow, long long perColumn)
{
    const long long perPage = perRow * perColumn;
    if (patches <= 0 || perPage <= 0)
        return 0;
    // 100 patches on a 9 by 5 grid give (100 + 44) / 45 = 3 pages.
    return (patches + perPage - 1) / perPage;
}
