#include "engine/framework/groupinfo.h"

groupinfo::groupinfo() : objsize(sizeof(groupinfo)) {}

groupinfo* groupinfo::create() { return new groupinfo; }

void groupinfo::destroy() { delete this; }

void groupinfo::assign(groupinfo*) {}

void groupinfo::beforeput(uint16_t) {}

void groupinfo::putobject(uint16_t, groupcontents*) {}

void groupinfo::clearinfo() {}

bool groupinfo::canput(uint16_t) { return true; }

bool groupinfo::injectable() { return true; }
