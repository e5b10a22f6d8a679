// The summary page's check boxes: which ones the install script offers, the
// order they stand in, where each is placed (dialog units, left 20 in the
// banner look and 102 otherwise, 14 units apart from the first top), how
// each starts, and which answer each one gives. Portable: the page maps the
// places to pixels and reads the boxes back.
#pragma once

#include "archive/install_script.h"
#include "ui/wizard_pages.h"

const int kSummaryBoxCount = 4;

struct SummaryBox {
    int id = 0;          // control id
    int textId = 0;      // LanguageText of its label
    bool offered = false;
    bool checked = false;  // at start; never for a box not offered
    // Place in dialog units; all zero for a box not offered.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The four boxes in page order: run the program, open the first document,
// open the second document, view the log.
void LayoutSummaryBoxes(const InstallScript& script, bool bannerLook, SummaryBox boxes[kSummaryBoxCount]);

// Records the state of box `id` in its answer.
void SetSummaryAnswer(SummaryAnswers& answers, int id, bool checked);
