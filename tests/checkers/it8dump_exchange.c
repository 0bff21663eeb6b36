/* Loads a CGATS file with the IT8 parser of Little CMS and prints what it understood:
 * the set and field counts, the field names and every data row as numbers, tab-separated.
 * Exit status 0 when the file loads, 1 otherwise. */
#include <lcms2.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: it8dump_exchange <file>\n");
        return 2;
    }
    cmsHANDLE it8 = cmsIT8LoadFromFile(NULL, argv[1]);
    if (!it8)
        return 1;
    char** names = NULL;
    const int fields = cmsIT8EnumDataFormat(it8, &names);
    const double sets = cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS");
    printf("NUMBER_OF_FIELDS\t%d\nNUMBER_OF_SETS\t%d\nFIELDS", fields, (int)sets);
    for (int f = 0; f < fields; ++f)
        printf("\t%s", names[f]);
    printf("\n");
    for (int row = 0; row < (int)sets; ++row) {
        printf("ROW");
        for (int f = 0; f < fields; ++f) {
            /* Values as numbers, so the check does not depend on how the parser keeps the text. */
            const char* cell = cmsIT8GetDataRowCol(it8, row, f);
            if (cell)
                printf("\t%g", cmsIT8GetDataRowColDbl(it8, row, f));
            else
                printf("\t(null)");
        }
        printf("\n");
    }
    cmsIT8Free(it8);
    return 0;
}
