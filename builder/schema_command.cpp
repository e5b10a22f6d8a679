// `ostrivane schema`.
#include "builder/schema_command.h"

#include <stdio.h>

#include "builder/project_schema.h"

int RunSchemaCommand()
{
    fputs(ProjectSchemaJson().c_str(), stdout);
    return fflush(stdout) == 0 ? 0 : 1;
}
