#include "fiveaxis/path5x_points.h"

#include <new>

namespace {

// The tail of the list last appended to: appending stays O(1) while one
// list is built at a time, and a different or emptied list is walked once.
struct AppendCursor {
  Path5xPoint** head = nullptr;
  Path5xPoint* tail = nullptr;
};

AppendCursor& cursor() {
  thread_local AppendCursor c;
  return c;
}

Path5xPoint* find_tail(Path5xPoint** head) {
  AppendCursor& c = cursor();
  if (c.head == head && c.tail != nullptr && *head != nullptr && c.tail->next == nullptr) return c.tail;
  Path5xPoint* tail = *head;
  while (tail != nullptr && tail->next != nullptr) tail = tail->next;
  return tail;
}

}  // namespace

extern "C" {

int Path5xPoint_Append(Path5xPoint** head, const Path5xPoint* record) {
  if (head == nullptr || record == nullptr) return 1;
  auto* node = new (std::nothrow) Path5xPoint(*record);
  if (node == nullptr) return 1;
  node->next = nullptr;
  Path5xPoint* tail = find_tail(head);
  if (tail == nullptr)
    *head = node;
  else
    tail->next = node;
  cursor() = AppendCursor{head, node};
  return 0;
}

void Path5xPoint_FreeList(Path5xPoint** head) {
  if (head == nullptr) return;
  while (*head != nullptr) {
    Path5xPoint* next = (*head)->next;
    delete *head;
    *head = next;
  }
  cursor() = AppendCursor{};
}

bool write_path5x_points(const Path5xPoint* list, std::FILE* file) {
  for (const Path5xPoint* p = list; p != nullptr; p = p->next) {
    if (std::fprintf(file, "%d\n", p->kind) < 0) return false;
    if (std::fprintf(file, "%f %f %f %d\n", p->x, p->y, p->z, p->code) < 0) return false;
    if (std::fprintf(file, "%f %f %f\n", p->i, p->j, p->k) < 0) return false;
  }
  return true;
}

}  // extern "C"
