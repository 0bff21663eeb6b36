/* Independent check of CGATS files: loads a file with Little CMS's IT8 reader and prints what it
   found, one item per line:
     tables <n>
     sheet <type>
     property <name>=<value>
     fields <n>
     field <name>
     sets <n>
     row <value>\t<value>...
   Exits 1 (with the parser's message on stderr) when the file does not load. */
#include <lcms2.h>
#include <stdio.h>

static void OnError(cmsContext context, cmsUInt32Number code, const char* text)
{
    (void)context;
    fprintf(stderr, "it8dump: error %u: %s\n", (unsigned)code, text);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: it8dump <file>\n");
        return 2;
    }
    cmsSetLogErrorHandler(OnError);
    cmsHANDLE it8 = cmsIT8LoadFromFile(NULL, argv[1]);
    if (!it8)
        return 1;
    printf("tables %u\n", (unsigned)cmsIT8TableCount(it8));
    const char* sheet = cmsIT8GetSheetType(it8);
    printf("sheet %s\n", sheet ? sheet : "");
    char** names = NULL;
    cmsUInt32Number count = cmsIT8EnumProperties(it8, &names);
    for (cmsUInt32Number k = 0; k < count; ++k) {
        const char* value = cmsIT8GetProperty(it8, names[k]);
        printf("property %s=%s\n", names[k], value ? value : "");
    }
    char** fields = NULL;
    int fieldCount = cmsIT8EnumDataFormat(it8, &fields);
    printf("fields %d\n", fieldCount);
    for (int k = 0; k < fieldCount; ++k)
        printf("field %s\n", fields[k] ? fields[k] : "");
    int sets = (int)cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS");
    printf("sets %d\n", sets);
    for (int row = 0; row < sets; ++row) {
        printf("row");
        for (int col = 0; col < fieldCount; ++col) {
            const char* value = cmsIT8GetDataRowCol(it8, row, col);
            printf("%c%s", col ? '\t' : ' ', value ? value : "(null)");
        }
        printf("\n");
    }
    cmsIT8Free(it8);
    return 0;
}
