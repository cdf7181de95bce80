#pragma once
// The detail's lists are doubly linked through prev and next, with first
// and last kept by their owner.

template <class T>
void list_append(T*& first, T*& last, T* n) {
  n->next = nullptr;
  n->prev = last;
  if (last) last->next = n; else first = n;
  last = n;
}

template <class T>
void list_unlink(T*& first, T*& last, T* n) {
  if (n->prev) n->prev->next = n->next; else if (first == n) first = n->next;
  if (n->next) n->next->prev = n->prev; else if (last == n) last = n->prev;
  n->prev = n->next = nullptr;
}
