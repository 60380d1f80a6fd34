/*
** Reading a line file for a host: the engine cuts the text it is given in
** place, so the text lives in a writable block.
*/
#ifndef KV_EXAMPLES_TEXTFILE_H
#define KV_EXAMPLES_TEXTFILE_H

/* The whole file followed by `tail`, in a writable, zero-ended block from
** malloc; null when the file cannot be read or memory runs out. A name
** that is not a regular file (a fifo, a device, a folder) is refused at
** once, without waiting on what it names: null, and *notregular is set
** (else cleared). */
char* readtextfile(const char* path, const char* tail, int* notregular);

#endif
