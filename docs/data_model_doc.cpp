// SPDX-License-Identifier: MIT
// Prints a page of docs/ from the daemon's table of the model (framework/data_model.h), by the
// page's file name (data-model.md when none is given); with --check FILE, compares FILE with the
// page of its name instead (a CTest), so no page can drift from the table; --update FILE writes
// it; --installed names the pages the Development component installs.
#include "model_documents.h"

int main(int argc, char **argv)
{
    const docpages::Printer printer{"data_model_doc", "the table (framework/data_model.h)", modeldoc::kPages,
                                    sizeof modeldoc::kPages / sizeof modeldoc::kPages[0]};
    return docpages::run(printer, argc, argv);
}
