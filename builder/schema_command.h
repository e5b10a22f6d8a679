// schema_command.h - `ostrivane schema`: prints the JSON Schema of the
// project file (project_schema.h) for editors and checkers.
#pragma once

int RunSchemaCommand();
