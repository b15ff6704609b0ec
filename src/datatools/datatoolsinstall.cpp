#include "datatools/datatoolsinstall.h"

#include "datatools/fdatagen.h"
#include "datatools/floader.h"
#include "datatools/fxlssetup.h"
#include "datatools/qvxls_model.h"
#include "datatools/reportcmd.h"
#include "datatools/viewreport.h"
#include "objects/common/qvdefform.h"
#include "shell/fmain.h"

void InstallDataTools(TfrmMain& main)
{
    InstallReports(main);
    InstallLoaderWindow(main);
    // The generate command of the table and view windows.
    TqvDefinitionForm::SetDataGenerator([](TfrmObject& owner, const DefinitionIdentity& object) {
        TfrmDataGenerate::ShowWindow(owner, object.database, object.schema, object.name);
    });
}

void InstallReports(TfrmMain& main)
{
    main.SetReportTypeLookup([](const QString& type) { return int(RepDataOfTitle(type, 1)); });
    InstallViewReportWriter();
    InstallReportSetup(main);
    InstallReportCommands();
    // The main window listed its reports when it was built, before it knew their kinds.
    main.SetReportList();
}
