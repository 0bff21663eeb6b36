/* vltreport <job> <measurement> <VLT folder>: runs one output-control report through the report
   library's exports in the order the program calls them and prints every text the error handler
   receives, then the result. Exit code 0 when the report was made, 1 when not, 2 on bad usage. */
#include "kandrelvlt/kandrelvlt.h"

#include <stdio.h>

static int printText(const char* text)
{
    printf("handler: %s\n", text);
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s <job file> <measurement path> <VLT folder>\n", argv[0]);
        return 2;
    }
    Zudiruv_VLT_SetAppVersion("Tessora 4.7.19");
    Zudiruv_VLT_SetErrorHandler(printText);
    const unsigned char result = Zudiruv_Generate_Xml_VltReport(argv[1], argv[2], argv[3]);
    printf("result: %d\n", (int)result);
    printf("%s\n", Zudiruv_Get_s_pDll_VLT_Version());
    return result == 1 ? 0 : 1;
}
