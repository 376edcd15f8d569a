#pragma once

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <string>

#include "standin/SharedLibrary.h"

namespace quillfen::standin {

// The libgsf and GLib calls the template files make, each a pointer looked
// up in the library at first use. libgsf brings GLib, gio and libxml2 with
// it, which a run that touches no template file should not pay to load.
#define QF_GSF_FUNCTIONS(X)                                                                        \
    X(gsf_init) X(gsf_input_stdio_new) X(gsf_infile_msole_new) X(gsf_infile_child_by_name)         \
    X(gsf_input_size) X(gsf_input_read) X(gsf_output_stdio_new) X(gsf_outfile_msole_new)            \
    X(gsf_outfile_new_child) X(gsf_output_write) X(gsf_output_close) X(gsf_output_is_closed)        \
    X(g_object_unref) X(g_clear_error) X(g_log_set_writer_func) X(g_log_writer_default)                \
    X(g_set_print_handler) X(g_set_printerr_handler)

struct GsfLibrary {
    QF_GSF_FUNCTIONS(QF_SHARED_LIBRARY_MEMBER)

    // The process's library, loaded and initialised on the first call (any
    // thread); null when it cannot be loaded, with the reason in Failure().
    static const GsfLibrary* Get();
    static const std::string& Failure();

    // What the library said on this thread since this was last asked: the
    // warnings and failed checks libgsf logs about a damaged compound file,
    // and the notes it prints. They never reach the program's standard
    // error, which is the user's; they are kept for the read that caused
    // them to give as its reason. The first few, "; " between them, with
    // how many more there were; "" when nothing was said. (A fatal error
    // still goes to standard error, as the process ends with it.)
    static std::string TakeMessages();
};

}  // namespace quillfen::standin
