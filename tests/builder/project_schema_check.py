#!/usr/bin/env python3
"""The JSON Schema of the project file: `ostrivane schema` prints exactly
docs/project-file.schema.json, the schema is a sound draft-4 schema, every
example project and a project made by `ostrivane new` satisfy it, and
projects the builder refuses for an unknown key, a wrong type or a word
outside its list fail it too.

    project_schema_check.py OSTRIVANE SOURCE_DIR
"""
import datetime
import json
import pathlib
import subprocess
import sys
import tempfile
import tomllib

import jsonschema

TIME_LIMIT = 60


def as_json(value):
    """TOML values as an editor's schema checker sees them: dates as texts."""
    if isinstance(value, dict):
        return {k: as_json(v) for k, v in value.items()}
    if isinstance(value, list):
        return [as_json(v) for v in value]
    if isinstance(value, (datetime.date, datetime.time)):
        return value.isoformat()
    return value


def errors(validator, document):
    return sorted(e.message for e in validator.iter_errors(as_json(document)))


def main():
    tool, source = sys.argv[1], pathlib.Path(sys.argv[2])
    failures = []

    printed = subprocess.run([tool, "schema"], capture_output=True, timeout=TIME_LIMIT, check=True).stdout
    stored = (source / "docs" / "project-file.schema.json").read_bytes()
    if printed != stored:
        failures.append("docs/project-file.schema.json differs from `ostrivane schema` "
                        "(refresh it: ostrivane schema > docs/project-file.schema.json)")
    schema = json.loads(printed)
    jsonschema.Draft4Validator.check_schema(schema)
    validator = jsonschema.Draft4Validator(schema)

    examples = sorted((source / "examples").glob("**/*.toml"))
    if not examples:
        failures.append("no example project found")
    for example in examples:
        with open(example, "rb") as f:
            found = errors(validator, tomllib.load(f))
        if found:
            failures.append(f"{example.relative_to(source)}: {found}")

    with tempfile.TemporaryDirectory(prefix="ostrivane-schema-") as scratch:
        made = pathlib.Path(scratch) / "Widget"
        subprocess.run([tool, "new", "Widget", "--folder", str(made)], capture_output=True,
                       timeout=TIME_LIMIT, check=True)
        with open(made / "Widget.toml", "rb") as f:
            project = tomllib.load(f)
        found = errors(validator, project)
        if found:
            failures.append(f"the project of `ostrivane new`: {found}")
        if (made / "project-file.schema.json").read_bytes() != printed:
            failures.append("`ostrivane new` wrote another schema than `ostrivane schema` prints")

    # What the builder refuses, the schema refuses too.
    base = {"product": {"name": "W"}, "file": [{"source": "a.txt"}]}
    refused = {
        "an unknown top-level table": {**base, "bogus": {}},
        "an unknown key": {**base, "product": {"name": "W", "colour": "red"}},
        "a missing product name": {"product": {"version": "1"}},
        "a wrong type": {**base, "installer": {"compression_level": "high"}},
        "a number out of range": {**base, "installer": {"compression_level": 10}},
        "a word outside its list": {**base, "file": [{"source": "a.txt", "kind": "magic"}]},
        "an unknown flag": {**base, "flags": {"no_such_flag": True}},
        "a bad colour": {**base, "window": {"top_colour": "blue"}},
        "a text id that is no number": {**base, "languages": {"order": ["English"],
                                                              "English": {"texts": {"x": "y"}}}},
    }
    for what, document in refused.items():
        if not errors(validator, document):
            failures.append(f"the schema accepts {what}")
    if errors(validator, base):
        failures.append(f"the schema refuses a minimal project: {errors(validator, base)}")

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(examples)} examples and a new project checked against the schema; "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
