// Placeholder text files; replaced by the DOS path layer's files.
#include "platform/system.h"

void files_close_all() {}
text_file* file_create(const char*) { return nullptr; }
int file_printf(text_file*, const char*, ...) { return -1; }
int file_close(text_file*) { return -1; }
void sys_split_path(const char*, path_parts& parts) { parts = {}; }
int sys_find_first(const char*, find_result&, int) { return -1; }
int sys_find_next(find_result&) { return -1; }
