#include "datatools/datatoolsinstall.h"

void InstallDataTools()
{
    // Each tool adds its registration here as it is built; until then the generate command
    // of the table and view windows stays disabled, as they leave it without a generator.
}
