// Test helper started by RunProgram: writes its arguments (one a line) and
// the descriptors it inherited above standard error to the file named by
// its first argument, then exits with the status given as second argument.
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  FILE* out = std::fopen(argv[1], "w");
  if (!out) return 3;
  for (int i = 2; i < argc; ++i) std::fprintf(out, "arg:%s\n", argv[i]);
  if (DIR* d = opendir("/proc/self/fd")) {
    int self = dirfd(d);
    while (dirent* e = readdir(d)) {
      int fd = std::atoi(e->d_name);
      if (e->d_name[0] != '.' && fd > 2 && fd != self && fd != fileno(out)) std::fprintf(out, "fd:%d\n", fd);
    }
    closedir(d);
  }
  std::fclose(out);
  return std::atoi(argv[2]);
}
