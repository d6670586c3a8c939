// Registration of the operations of one area each, into App's table.
#pragma once

namespace quarvel {

class App;
class OperationTable;

void RegisterConfigOperations(App& app, OperationTable& ops);
void RegisterCoverOperations(App& app, OperationTable& ops);

}  // namespace quarvel
