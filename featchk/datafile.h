// The feature data file ./Vantrel.doc, whose records NextRecord (records.h) then reads.
#pragma once

// Opens the data file; when no file has exactly its name, one that matches it ignoring case. A
// file that cannot be opened ends the run before anything is shown.
void OpenDataFile();

// A failed close ends the run.
void CloseDataFile();
