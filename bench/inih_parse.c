/* Parses language files with inih and keeps nothing: the cost of parsing alone, the floor that
 * Load is measured against. Prints the number of keys and of value bytes seen. */
#include <ini.h>

#include <stdio.h>
#include <string.h>

struct Totals
{
    unsigned long keys;
    unsigned long valueBytes;
};

static int countEntry(void *user, const char *section, const char *name, const char *value)
{
    struct Totals *totals = user;
    (void)section;
    (void)name;
    ++totals->keys;
    totals->valueBytes += strlen(value);
    return 1;
}

int main(int argc, char **argv)
{
    /* Language files: any line length, ';' only at the start of a line, no continuation lines. */
    ini_use_stack = false;
    ini_allow_realloc = true;
    ini_allow_inline_comments = false;
    ini_allow_multiline = false;

    struct Totals totals = { 0, 0 };
    for (int i = 1; i < argc; ++i) {
        if (ini_parse(argv[i], countEntry, &totals) < 0) {
            fprintf(stderr, "inih-parse: cannot read %s\n", argv[i]);
            return 1;
        }
    }
    printf("%lu keys, %lu value bytes\n", totals.keys, totals.valueBytes);
    return 0;
}
