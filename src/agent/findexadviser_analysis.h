#pragma once
// The index adviser's analysis run: the statement into the SQL history, its plan captured,
// its FROM list and conditions parsed, the existing indexes of its tables listed with whether
// the plan uses them, and the condition tokens kept for the proposals.
class TfrmIndexAdviser;

class IndexAnalysis {
public:
    // One run over the window. Catalog failures reach the caller after the trees are unlocked
    // and the cursor restored; everything else the user is told here.
    static void run(TfrmIndexAdviser& window);
};
