#include "datatools/datatoolsinstall.h"

#include "datatools/floader.h"
#include "datatools/qvxls_model.h"
#include "shell/fmain.h"

void InstallDataTools(TfrmMain& main)
{
    // Each tool adds its registration here as it is built; until then the generate command
    // of the table and view windows stays disabled, as they leave it without a generator.
    InstallReports(main);
    InstallLoaderWindow(main);
}

void InstallReports(TfrmMain& main)
{
    main.SetReportTypeLookup([](const QString& type) { return int(RepDataOfTitle(type, 1)); });
    // The main window listed its reports when it was built, before it knew their kinds.
    main.SetReportList();
}
