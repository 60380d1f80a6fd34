/*
** Reading a line file for a host: the engine cuts the text it is given in
** place, so the text lives in a writable block.
*/
#ifndef KV_EXAMPLES_TEXTFILE_H
#define KV_EXAMPLES_TEXTFILE_H

/* The whole file followed by `tail`, in a writable, zero-ended block from
** malloc; null when the file cannot be read or memory runs out. */
char* readtextfile(const char* path, const char* tail);

#endif
