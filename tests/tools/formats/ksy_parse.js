// Compiles a Kaitai Struct description (given as JSON, as the YAML reads)
// to JavaScript with the Kaitai Struct compiler, parses each file with the
// parser it made, and prints one JSON line a file: every field and
// instance of every type, by its id in the description, bytes as arrays.
//
// Usage: node ksy_parse.js KSY_JSON WORK_FOLDER FILE...
'use strict';
const fs = require('fs');
const path = require('path');
const compiler = require('kaitai-struct-compiler');
const { KaitaiStream } = require('kaitai-struct');

const [ksyPath, work, ...files] = process.argv.slice(2);
const ksy = JSON.parse(fs.readFileSync(ksyPath, 'utf8'));

// The generated parser names a field as the compiler spells ids in
// JavaScript: "range_min" is rangeMin, "reserved_4" reserved4.
const camel = (id) => id.replace(/_([a-z0-9])/g, (_, c) => c.toUpperCase());

function plain(value, typeName) {
  if (value instanceof Uint8Array) return Array.from(value);
  if (Array.isArray(value)) return value.map((v) => plain(v, typeName));
  if (typeName === undefined) return value;
  const type = typeName === null ? ksy : ksy.types[typeName];
  const out = {};
  for (const field of type.seq || []) {
    const isUserType = ksy.types && field.type in ksy.types;
    out[field.id] = plain(value[camel(field.id)], isUserType ? field.type : undefined);
  }
  for (const id of Object.keys(type.instances || {})) {
    out[id] = plain(value[camel(id)], undefined);
  }
  return out;
}

compiler.compile('javascript', ksy, null, false).then((generated) => {
  for (const [name, text] of Object.entries(generated)) fs.writeFileSync(path.join(work, name), text);
  const main = Object.keys(generated)[0];
  const Parser = require(path.resolve(work, main))[path.basename(main, '.js')];
  for (const file of files) {
    const parsed = new Parser(new KaitaiStream(fs.readFileSync(file)));
    process.stdout.write(JSON.stringify(plain(parsed, null)) + '\n');
  }
}).catch((error) => {
  console.error('ksy_parse.js: ' + (error && error.stack ? error.stack : error));
  process.exit(1);
});
