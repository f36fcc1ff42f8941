// Small assimp scenes made in code, for the import's tests and its benchmark: nodes placed by
// translation, rotation and scale, meshes with their faces, bones with their weights, animated
// nodes, and the reader the scene says made it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <assimp/commonMetaData.h>
#include <assimp/material.h>
#include <assimp/metadata.h>
#include <assimp/scene.h>

namespace import_test {

class SceneBuilder {
public:
    static constexpr int kRoot = 0;

    SceneBuilder() : scene_(new aiScene) {
        scene_->mRootNode = new aiNode("root");
        nodes_.push_back(scene_->mRootNode);
    }
    ~SceneBuilder() { Release(); }
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // A node under parent, placed by scale then translation; answers its index.
    int Node(const std::string& name, int parent = kRoot, aiVector3D translation = {}, float scale = 1) {
        aiNode* node = new aiNode(name);
        node->mTransformation = aiMatrix4x4(aiVector3D(scale), aiQuaternion(), translation);
        aiNode* children[] = {node};
        nodes_[std::size_t(parent)]->addChildren(1, children);
        nodes_.push_back(node);
        return int(nodes_.size()) - 1;
    }

    // The node placed anew: scaled, turned, then moved.
    void Place(int node, aiVector3D translation, aiQuaternion rotation, float scale = 1) {
        nodes_[std::size_t(node)]->mTransformation = aiMatrix4x4(aiVector3D(scale), rotation, translation);
    }

    // The scene as the reader of that name makes it (its "SourceAsset_Format"), and the settings it
    // keeps beside the scene (an FBX file's GlobalSettings).
    void Reader(const std::string& name) { Metadata()->Add(AI_METADATA_SOURCE_FORMAT, aiString(name)); }
    template <typename T>
    void Setting(const std::string& key, T value) {
        Metadata()->Add(key, value);
    }

    // A mesh of these vertices and faces (vertex indices), shown by no node yet; answers its index.
    int Mesh(const std::vector<aiVector3D>& vertices, const std::vector<std::vector<unsigned>>& faces,
             const std::string& name = "mesh") {
        aiMesh* mesh = new aiMesh;
        mesh->mName = name;
        mesh->mNumVertices = unsigned(vertices.size());
        mesh->mVertices = new aiVector3D[vertices.size()];
        for (std::size_t v = 0; v < vertices.size(); ++v) mesh->mVertices[v] = vertices[v];
        mesh->mNumFaces = unsigned(faces.size());
        mesh->mFaces = new aiFace[faces.size()];
        for (std::size_t f = 0; f < faces.size(); ++f) {
            mesh->mFaces[f].mNumIndices = unsigned(faces[f].size());
            mesh->mFaces[f].mIndices = new unsigned[faces[f].size()];
            for (std::size_t c = 0; c < faces[f].size(); ++c) mesh->mFaces[f].mIndices[c] = faces[f][c];
            const std::size_t n = faces[f].size();
            mesh->mPrimitiveTypes |= n == 1   ? aiPrimitiveType_POINT
                                     : n == 2 ? aiPrimitiveType_LINE
                                     : n == 3 ? aiPrimitiveType_TRIANGLE
                                              : aiPrimitiveType_POLYGON;
        }
        meshes_.push_back(mesh);
        return int(meshes_.size()) - 1;
    }

    void Show(int node, int mesh) {
        aiNode* at = nodes_[std::size_t(node)];
        unsigned* list = new unsigned[at->mNumMeshes + 1];
        for (unsigned m = 0; m < at->mNumMeshes; ++m) list[m] = at->mMeshes[m];
        list[at->mNumMeshes] = unsigned(mesh);
        delete[] at->mMeshes;
        at->mMeshes = list;
        ++at->mNumMeshes;
    }

    // A bone of the mesh naming a node, with that many vertex weights of that value (on vertex 0),
    // bound where its offset matrix says (none: at the mesh's origin). Answers the bone, to be
    // changed further before Scene().
    aiBone* Bone(int mesh, const std::string& name, unsigned weights = 1, float weight = 1) {
        aiBone* bone = new aiBone;
        bone->mName = name;
        bone->mNumWeights = weights;
        bone->mWeights = weights > 0 ? new aiVertexWeight[weights] : nullptr;
        for (unsigned w = 0; w < weights; ++w) bone->mWeights[w] = aiVertexWeight(0, weight);
        bones_.push_back({mesh, bone});
        return bone;
    }

    // The bone's weights: these (vertex, weight) in this order, in place of those it had.
    static void Weigh(aiBone* bone, const std::vector<std::pair<unsigned, float>>& weights) {
        delete[] bone->mWeights;
        bone->mNumWeights = unsigned(weights.size());
        bone->mWeights = weights.empty() ? nullptr : new aiVertexWeight[weights.size()];
        for (std::size_t w = 0; w < weights.size(); ++w)
            bone->mWeights[w] = aiVertexWeight(weights[w].first, weights[w].second);
    }

    // The bone bound with the joint at that place of the mesh (the offset matrix takes the mesh
    // there into the bone's space).
    static void BindAt(aiBone* bone, aiVector3D place) { aiMatrix4x4::Translation(-place, bone->mOffsetMatrix); }

    void Animate(const std::string& node) { channels_.push_back(node); }

    aiNode* NodeAt(int index) { return nodes_[std::size_t(index)]; }
    aiMesh* MeshAt(int index) { return meshes_[std::size_t(index)]; }

    // The scene, built: call once, after everything else. It stays the builder's.
    const aiScene& Scene() {
        Finish();
        return *scene_;
    }

private:
    aiMetadata* Metadata() {
        if (scene_->mMetaData == nullptr) scene_->mMetaData = new aiMetadata;
        return scene_->mMetaData;
    }

    void Finish() {
        if (scene_->mNumMaterials == 0) {  // exporters want one; the import does not look
            scene_->mNumMaterials = 1;
            scene_->mMaterials = new aiMaterial* [1] { new aiMaterial };
        }
        delete[] scene_->mMeshes;
        scene_->mNumMeshes = unsigned(meshes_.size());
        scene_->mMeshes = meshes_.empty() ? nullptr : new aiMesh*[meshes_.size()];
        for (std::size_t m = 0; m < meshes_.size(); ++m) {
            aiMesh* mesh = meshes_[m];
            delete[] mesh->mBones;
            mesh->mNumBones = 0;
            mesh->mBones = nullptr;
            std::vector<aiBone*> own;
            for (const auto& [of, bone] : bones_)
                if (of == int(m)) own.push_back(bone);
            if (!own.empty()) {
                mesh->mNumBones = unsigned(own.size());
                mesh->mBones = new aiBone*[own.size()];
                for (std::size_t b = 0; b < own.size(); ++b) mesh->mBones[b] = own[b];
            }
            scene_->mMeshes[m] = mesh;
        }
        if (!channels_.empty() && scene_->mNumAnimations == 0) {
            aiAnimation* animation = new aiAnimation;
            animation->mNumChannels = unsigned(channels_.size());
            animation->mChannels = new aiNodeAnim*[channels_.size()];
            for (std::size_t c = 0; c < channels_.size(); ++c) {
                animation->mChannels[c] = new aiNodeAnim;
                animation->mChannels[c]->mNodeName = channels_[c];
            }
            scene_->mNumAnimations = 1;
            scene_->mAnimations = new aiAnimation* [1] { animation };
        }
    }

    // aiNode's destructor deletes its children recursively, which a deep chain would overflow the
    // stack with: the nodes are cut apart and deleted one by one.
    void Release() {
        Finish();
        for (aiNode* node : nodes_) {
            delete[] node->mChildren;
            node->mChildren = nullptr;
            node->mNumChildren = 0;
        }
        for (std::size_t i = 1; i < nodes_.size(); ++i) delete nodes_[i];
    }

    std::unique_ptr<aiScene> scene_;
    std::vector<aiNode*> nodes_;
    std::vector<aiMesh*> meshes_;
    std::vector<std::pair<int, aiBone*>> bones_;
    std::vector<std::string> channels_;
};

}  // namespace import_test
