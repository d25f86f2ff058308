// Reuse of the nodes of the side's ordered sets and maps: a think empties a set or map into the pool instead of
// freeing its nodes, and later insertions take nodes from the pool, so a think that rebuilds the same keys as the
// last one allocates nothing. A map's node keeps its mapped list emptied, with its room. The pool's list has room
// for every node it made, so that giving them back allocates nothing either.
#pragma once

#include <utility>
#include <vector>

namespace think {

template <class Tree>
struct NodePool {
  std::vector<typename Tree::node_type> nodes;
  size_t made = 0;  // the nodes made by insert

  // Moves every node of the tree into the pool.
  void empty(Tree& tree) {
    while (!tree.empty()) {
      nodes.push_back(tree.extract(tree.begin()));
      if constexpr (requires { nodes.back().mapped().clear(); }) nodes.back().mapped().clear();
    }
  }

  // Makes nodes until the pool has made `count`, so that sets of that many keys take none later. The made
  // nodes' keys are overwritten when they are taken.
  void stock(size_t count) {
    if (made >= count) return;
    nodes.reserve(count);
    Tree tree;
    for (typename Tree::key_type key{}; made < count; ++key, ++made) {
      if constexpr (requires { typename Tree::mapped_type; }) {
        tree.try_emplace(key);
      } else {
        tree.insert(key);
      }
    }
    empty(tree);
  }

  // Inserts the key (a set's value or a map's key) unless present; the entry's iterator.
  typename Tree::iterator insert(Tree& tree, const typename Tree::key_type& key) {
    if (auto found = tree.find(key); found != tree.end()) return found;
    if (nodes.empty()) {
      nodes.reserve(++made);
      if constexpr (requires { typename Tree::mapped_type; }) {
        return tree.try_emplace(key).first;
      } else {
        return tree.insert(key).first;
      }
    }
    typename Tree::node_type node = std::move(nodes.back());
    nodes.pop_back();
    if constexpr (requires { typename Tree::mapped_type; }) {
      node.key() = key;
    } else {
      node.value() = key;
    }
    return tree.insert(std::move(node)).position;
  }
};

}  // namespace think
