#include "engine/framework/groupinfo.h"

groupinfo::groupinfo() : objsize(sizeof(groupinfo)) {}

groupinfo* groupinfo::create() { return new groupinfo; }

void groupinfo::destroy() { delete this; }

// The base part of a copy: the size field. The back pointer stays the
// receiver's, so the information remains attached to its own list entry.
void groupinfo::assign(groupinfo* other) { objsize = other->objsize; }

void groupinfo::beforeput(uint16_t) {}

void groupinfo::putobject(uint16_t, groupcontents*) {}

void groupinfo::clearinfo() {}

bool groupinfo::canput(uint16_t) { return true; }

bool groupinfo::injectable() { return true; }
