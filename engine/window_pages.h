// Puts the UI library's wizard pages behind the run sequence's page
// interface and the summary page behind the log's end report.
#pragma once

void UseWindowPages();
