#include "datatools/datatoolsinstall.h"

#include "datatools/fdatagen.h"
#include "objects/common/qvdefform.h"

void InstallDataTools()
{
    // The generate command of the table and view windows.
    TqvDefinitionForm::SetDataGenerator([](TfrmObject& owner, const DefinitionIdentity& object) {
        TfrmDataGenerate::ShowWindow(owner, object.database, object.schema, object.name);
    });
}
