// What the shop holds: its categories, products, orders, pages, media and
// the e-mail footer, with the id counters of WordPress.
#pragma once

#include "testshop/php_json.h"
#include "testshop/shop_time.h"

#include <optional>
#include <string>
#include <vector>

namespace testshop {

struct Category {
  long long id = 0;
  std::string name;
  std::string slug;
  long long parent = 0;
  std::string description;
  std::string display = "default";
  Json image;  // null or an image object
  long long menuOrder = 0;
};

struct ProductImage {
  long long attachmentId = 0;
};

struct Product {
  long long id = 0;
  std::string name;
  std::string slug;
  std::string status = "publish";
  bool featured = false;
  std::string catalogVisibility = "visible";
  std::string description;
  std::string shortDescription;
  std::string sku;
  std::string regularPrice;
  std::string salePrice;
  std::optional<EpochSeconds> saleFrom, saleTo;
  long long totalSales = 0;
  bool manageStock = false;
  Json stockQuantity;  // null or a number
  std::string weight, length, width, height;
  std::vector<long long> categoryIds;
  std::vector<ProductImage> images;
  long long menuOrder = 0;
  std::string stockStatus = "instock";
  EpochSeconds created = 0, modified = 0;
};

struct Page {
  long long id = 0;
  EpochSeconds created = 0, modified = 0;
  std::string slug;
  std::string status = "publish";
  std::string title;
  std::string content;
  std::optional<std::string> renderedContent;  // seeded rendering, until the next update
  std::string excerpt;
  std::string guid;
  long long parent = 0, menuOrder = 0;
  std::string commentStatus = "closed", pingStatus = "closed";
  long long revisions = 0, lastRevision = 0;
};

struct MediaItem {
  long long id = 0;
  EpochSeconds created = 0, modified = 0;
  std::string slug;
  std::string title;
  std::string file;        // below uploads, e.g. 2026/12/4711.jpg or 2026/12/4711-scaled.jpg
  std::string originalImage;  // the uploaded name when the picture was scaled down, e.g. 4711.jpg
  std::optional<int> originalWidth, originalHeight;
  std::string mimeType;
  std::optional<int> width, height;
  std::size_t fileSize = 0;
  std::optional<long long> post;
  std::string bytes;
};

struct ShopState {
  std::vector<Category> categories;
  std::vector<Product> products;   // trashed products stay, with status "trash"
  std::vector<Json> orders;        // complete order objects without _links
  std::vector<Page> pages;
  std::vector<MediaItem> media;
  std::string emailFooter = "{site_title} &mdash; Built with {WooCommerce}";
  long long nextPostId = 9;        // posts, pages, products, orders, media and revisions share it
  long long nextTermId = 16;
  long long nextOrderItemId = 1;
  long long defaultCategoryId = 15;
  unsigned long long dateListRequests = 0;  // lists sorted by date so far
  // The merchant at work while a client reads the orders: after the
  // `completeAfterList`-th list of orders is answered, its first
  // `completeCount` orders are marked completed (TestShop::CompleteOrdersBetweenPages).
  int orderListRequests = 0;
  int completeAfterList = 0;
  int completeCount = 0;

  long long NewPostId() { return nextPostId++; }
  long long NewTermId() { return nextTermId++; }

  Category* FindCategory(long long id);
  Product* FindProduct(long long id);  // not trashed ones only when `live`
  Json* FindOrder(long long id);
  Page* FindPage(long long id);
  MediaItem* FindMedia(long long id);

  // A fresh installation at that time.
  static ShopState Fresh(EpochSeconds now);
};

}  // namespace testshop
