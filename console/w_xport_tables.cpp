// w_xport's table creation on the intermediate database and the default rows of the schools.
#include "w_xport.h"

#include <QListWidget>

#include "create_tables.h"
#include "insert_school.h"

namespace console {

std::vector<CreationFailure> W_xport::wf_create_tables_new() {
    rt::Transaction unconnected;
    std::vector<CreationFailure> failures;
    createTablesNew(xport_db_ ? *xport_db_ : unconnected, &failures);
    return failures;
}

std::vector<CreationFailure> W_xport::wf_create_tables_2010() {
    rt::Transaction unconnected; // every statement fails on it, as on an xport_db never connected
    std::vector<CreationFailure> failures;
    createTables2010(xport_db_ ? *xport_db_ : unconnected, [this] { lb_messages->setUpdatesEnabled(true); },
                     &failures);
    return failures;
}

int W_xport::wf_insert_school() { return insertSchoolDefaults(tranOrcl()); }

std::vector<CreationFailure> W_xport::createTables() {
    std::vector<CreationFailure> failures = wf_create_tables_new();
    if (xport_db_ && xport_db_->fault() != rt::Fault::None) return failures;
    for (CreationFailure& f : wf_create_tables_2010()) failures.push_back(std::move(f));
    return failures;
}

} // namespace console
