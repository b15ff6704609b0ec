#pragma once
// TfrmSample: a stay-on-top window showing a sample procedure or function source, read-only,
// one per source window. It keeps its own state and size under GUI\SAMPLE and opens at the
// mouse.
#include "shell/qvforms.h"

class QAction;
class TfrmSource;
class TqvCommandBar;
class TqvMemo;

class TfrmSample final : public TqvForm {
    Q_OBJECT
public:
    // Shows the sample of objType (51, 52) for the source window, in its open sample window
    // (refilled and raised) or a new one. A missing file warns, closes the window and
    // answers nullptr.
    static TfrmSample* ShowWindow(TfrmSource& owner, int objType);
    // Where ShowWindow reads: the application-data folder and the sample's file name.
    [[nodiscard]] static QString SampleFile(const TfrmSource& owner, int objType);
    // Writes the placement.
    ~TfrmSample() override;

    TqvCommandBar* tolCmd = nullptr;
    QAction* actExit = nullptr;
    TqvMemo* txtSample = nullptr;

private:
    TfrmSample(TfrmSource& owner, int objType);
    void loadPlacement();
    void savePlacement();
};
